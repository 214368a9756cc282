#pragma once
// The serial port list on the port page, looked at again every second while no port is open.
// A source that announces its changes is listed again only when it did, and at once. The list
// shows the ports as they are: any change of an entry or its tool tip replaces the entries, not
// only a change in their number.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/events/dispatcher.h"
#include "core/events/timer.h"
#include "core/platform/port_source.h"
#include "core/serial/com_port.h"

namespace lumtor {

class PortListListener {
 public:
  virtual ~PortListListener() = default;
  // The ports changed: the entries and their tool tips, in the source's order.
  virtual void portsListed(std::vector<Bytes> entries, std::vector<std::string> hints) = 0;
  // Why the list shows nothing usable; empty when there is nothing to say.
  virtual void listNote(Bytes note) = 0;
  // A network port declared under the COM name of a port of this machine hides that port: said
  // once per port and device, as `text`.
  virtual void portHidden(const Bytes& text) { (void)text; }
  // The ports could not be listed (`failure` says why); the list stays as it was and is looked at
  // again once a port has been open and closed.
  virtual void refreshFailed(const std::string& failure) = 0;
};

// The COM name of a list entry: between its first "(" and its last character.
Bytes portNameOfEntry(const Bytes& entry);

// A typed port name as it is opened: upper case, and "COM" in front of a name without it.
Bytes normalisedPortName(const Bytes& typed);
// A COM name as a command line takes it ("COM7", "com7" or "7"), upper case with "COM" in front;
// none for anything else ("LPT1", "COMx", "0").
std::optional<Bytes> comNameOf(const Bytes& typed);
// Whether the list names `portName`. A plain search of the list's text, so COM1 passes as part
// of COM12; an empty list lets every name through.
bool listNames(const std::vector<Bytes>& entries, const Bytes& portName);

// The entry of `portName` as the source lists it now, if it does; throws as the source throws.
std::optional<SerialPortEntry> listedEntryOf(SerialPortSource& ports, const std::string& portName);
// What the technician reads when the port asked for is not in the list.
Bytes unlistedPortText(const Bytes& portName);

// The ports as the list shows them, with their tool tips and the entry offered first: the first
// USB adapter, else the first.
struct PortListing {
  std::vector<Bytes> entries;
  std::vector<std::string> hints;
  int preferred = 0;
};
PortListing listingOf(const std::vector<SerialPortEntry>& ports);

class PortWatch {
 public:
  // The refresh stops while `port` is open and runs again once it closes.
  PortWatch(SerialPortSource& ports, EventLoop& loop, Dispatcher& dispatcher, ComPort& port, std::string userName,
            PortListListener& listener);

  // Lists the ports now and returns the preferred entry: the first USB adapter, else the first.
  // A source that cannot be read throws and leaves the list as it is.
  int refresh();
  // The refresh runs from now on while no port is open.
  void resume() { timer_.setEnabled(true); }

  // Null for nobody.
  void setListedObserver(PortsListedObserver* observer) { listedObserver_ = observer; }

 private:
  void tick();
  void portsChanged();

  SerialPortSource& ports_;
  Timer timer_;
  ComPort& port_;
  std::string userName_;
  PortListListener& listener_;
  PortsListedObserver* listedObserver_ = nullptr;
  std::vector<Bytes> listedEntries_;
  std::vector<std::string> listedHints_;
  std::vector<std::string> hiddenTold_;  // "COMn device" of each hidden port already said
  bool announced_ = false;  // the source tells of its changes
  bool changed_ = true;     // since the last listing
};

}  // namespace lumtor
