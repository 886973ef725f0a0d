// A shared library with libharu's file name and none of its functions: found first on the
// library path, it is what kestora --pdf loads instead of libharu in the test of that failure.
extern "C" int kestora_haru_stand_in() { return 0; }
