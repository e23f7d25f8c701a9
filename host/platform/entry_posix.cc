#include <string>
#include <vector>

#include "../main.h"

int main(int argc, char** argv) { return kavrel::hostMain(std::vector<std::string>(argv + 1, argv + argc)); }
