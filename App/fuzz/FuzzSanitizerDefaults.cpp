// Sanitizer defaults of the fuzz programs. The foundation library is linked
// statically into several of the shared libraries a fuzzer loads, so its
// globals are registered once per library; the loader binds every use to one
// copy, and AddressSanitizer's check of one definition per global would
// stop each run before its first input.

extern "C" const char* __asan_default_options()
{
    return "detect_odr_violation=0";
}
