// Under LeakSanitizer, for the Qt test programs and the record fuzzer, which prints with Qt.
// - fontconfig keeps a cache for the life of the process, which Qt never frees.
// - The thread-local data of Qt's plugins is not scanned: after a plugin's library is unloaded its
//   dynamic TLS slot holds a stale range that makes the sanitizer's own tracer crash at exit.
//   GLib's per-thread data is then reachable only from there, hence its entry.
// That is the system's, not ours; everything else still counts.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libglib-2.0.so\n"; }
extern "C" const char* __lsan_default_options() { return "use_tls=0"; }
