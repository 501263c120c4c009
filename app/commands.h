// The program's commands; each lives in its own source file (cmd_<name>.cpp).
#pragma once

#include <string>
#include <vector>

namespace orv::app {

using Args = std::vector<std::string>;

int CmdInit(const Args& args);
int CmdServe(const Args& args);
int CmdLaunchUrl(const Args& args);

}  // namespace orv::app
