// An ELF library named like a DLL, loaded by the module tests.
extern "C" int SampleAnswer();
extern "C" __attribute__((visibility("default"))) int SampleAnswer() { return 42; }
