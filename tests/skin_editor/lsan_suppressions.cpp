// fontconfig keeps pointers inside its patterns as offsets, which the leak
// checker cannot follow; what it allocates looks lost while still in use.
// Read by the leak checker of sanitizer builds only.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
