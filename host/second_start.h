#pragma once

#include <string>

#include "platform/platform.h"

namespace kavrel {

// A start that finds the port taken. When the holder proves to be this user's own host, a window opens
// onto it with a fresh one-time code. Otherwise nothing opens onto the port (whatever holds it would get
// the user's sign-in and farm): the window shows instead a page from the user's own folder that says
// another program holds the farm's port.
void openOntoRunningHost(Platform& os);

// Where that page is written: the program's own folder.
fs::path portTakenPagePath(Platform& os);

// The page itself, in Bengali.
std::string portTakenPage();

// A file's path as a file:// address, with every byte outside letters, digits and "-._~/:" escaped.
std::string fileAddress(Platform& os, const fs::path& path);

}  // namespace kavrel
