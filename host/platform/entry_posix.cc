#include <malloc.h>

#include <string>
#include <vector>

#include "../main.h"

int main(int argc, char** argv) {
  // Keeps the memory of one save for the next, in one heap for every serving thread: memory handed back
  // to the system after a request makes the next save fault in a fresh page for every 4 KiB of its
  // body, which costs more than reading it.
  mallopt(M_ARENA_MAX, 1);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  return kavrel::hostMain(std::vector<std::string>(argv + 1, argv + argc));
}
