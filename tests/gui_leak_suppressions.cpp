// Under LeakSanitizer: fontconfig keeps a cache for the life of the process, which Qt never frees.
// That is the system's, not ours; everything else still counts.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
