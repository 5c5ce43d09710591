// A constants module without its function, as an outdated module would be.
extern "C" int SomethingElse() { return 0; }
