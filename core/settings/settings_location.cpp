/*
 * Chooses the settings file's path, trying the executable's folder, then an absolute
 * XDG_CONFIG_HOME, then ".config" under an absolute HOME. A path comes back in each case, and a
 * choice that cannot be written also carries a sentence for the user in problem. File names are
 * appended directly, so folder strings must end with '/'.
 */
#include "core/settings/settings_location.h"

namespace lumtor {

namespace {

const char* const kFileName = "Lumtor.ini";

bool isAbsolute(const std::optional<std::string>& path) { return path && !path->empty() && path->front() == '/'; }

bool underSystemPrefix(const std::string& folder) {
  for (const char* prefix : {"/usr/", "/opt/"}) {
    // rfind from position 0 can match at the start only; the prefix's closing slash keeps
    // "/optional/" from counting as "/opt/".
    if (folder.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

bool portable(const std::string& folder, FolderAccess& folders) {
  if (folders.kind(folder) != EntryKind::WritableFolder) return false;
  return !underSystemPrefix(folder) || folders.kind(folder + kFileName) == EntryKind::File;
}

std::string cannotKeep(const std::string& reason) {
  return "As configurações não serão gravadas: " + reason + "; o programa usa os valores padrão.";
}

// The file inside a folder that is known to be writable, unless a folder stands in its place.
SettingsPlace fileIn(const std::string& folder, FolderAccess& folders) {
  SettingsPlace place{folder + kFileName, ""};
  EntryKind kind = folders.kind(place.file);
  if (kind == EntryKind::Folder || kind == EntryKind::WritableFolder) {
    place.problem = cannotKeep(place.file + " é uma pasta");
  }
  return place;
}

}  // namespace

SettingsPlace locateSettingsFile(const SettingsPlaceInputs& inputs, FolderAccess& folders) {
  if (portable(inputs.executableFolder, folders)) return fileIn(inputs.executableFolder, folders);

  // Relative values are ignored, as the XDG rules ask.
  std::string base;
  if (isAbsolute(inputs.xdgConfigHome)) {
    base = *inputs.xdgConfigHome;
  } else if (isAbsolute(inputs.home)) {
    base = *inputs.home + "/.config";
  } else {
    const char* why = underSystemPrefix(inputs.executableFolder) ? " é do sistema" : " não permite gravação";
    return {inputs.executableFolder + kFileName,
            cannotKeep("a pasta " + inputs.executableFolder + why + " e nem XDG_CONFIG_HOME nem HOME indicam outra")};
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  // With trailing slashes removed, "/home/u/cfg//" gives "/home/u/cfg/Lumtor/".
  const std::string folder = base + "/Lumtor/";
  const std::string file = folder + kFileName;
  switch (folders.kind(folder)) {
    case EntryKind::WritableFolder:
      return fileIn(folder, folders);
    case EntryKind::Folder:
      return {file, cannotKeep("a pasta " + folder + " não permite gravação")};
    case EntryKind::File:
      return {file, cannotKeep(base + "/Lumtor não é uma pasta")};
    case EntryKind::Missing:
      break;
  }
  // The folder is asked about again because creating it does not prove that it can be written to.
  if (!folders.makeFolders(folder) || folders.kind(folder) != EntryKind::WritableFolder) {
    return {file, cannotKeep("a pasta " + folder + " não pode ser criada")};
  }
  return fileIn(folder, folders);
}

}  // namespace lumtor
