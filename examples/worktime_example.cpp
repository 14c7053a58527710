#include <cstdio>
int main() { std::puts("work-time example: not yet"); return 0; }
