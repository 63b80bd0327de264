#pragma once
// Counts the OpenGL calls the program makes (the benchmark's "gl_calls" counter). libepoxy
// calls GL through a function pointer per entry point; while counting, each pointer of the
// entry points the game uses is replaced by one that counts and then calls the real one.
#include <cstdint>

namespace km::bench {

// Starts counting (idempotent). Needs a current GL context.
void CountGlCalls();
// GL calls since counting started.
uint64_t GlCallCount();

}  // namespace km::bench
