// A shared library that exports no channel factory: chanprobe must refuse it at start-up.
extern "C" __attribute__((visibility("default"))) int NotAChannelFactory() { return 0; }
