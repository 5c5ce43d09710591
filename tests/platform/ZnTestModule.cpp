// A stand-in outside module: one exported C function.
extern "C" __attribute__((visibility("default"))) int ZnTestAnswer() { return 42; }
