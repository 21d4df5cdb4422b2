/*
 * Builds the help or version text by searching the arguments for the two options, and gives no
 * text when neither is there. It prints nothing itself and leaves output and ending the program to
 * its caller.
 */
#include "app/InfoOptions.h"

#include <algorithm>

#include "app/ProgramVersion.h"

namespace z70 {

namespace {

// Compares whole arguments with case kept, so neither "--Version" nor "--help=x" is found.
bool given(const std::vector<std::string>& arguments, const std::string& option) {
  return std::find(arguments.begin(), arguments.end(), option) != arguments.end();
}

}  // namespace

std::optional<std::string> infoOptionText(const std::vector<std::string>& arguments,
                                          const TbrandProfile& brand) {
  // Help is tested first, so it wins when both options are given, in either order.
  if (given(arguments, "--help"))
    return "Usage: z70config [-emulate] [PROJECT.Z70]\n"
           "       z70config --version | --help\n"
           "Configure and monitor 902-928 MHz serial data radios through the radio on a serial "
           "port.\n"
           "\n"
           "  PROJECT.Z70  the project file to open\n"
           "  -emulate     as the first argument: show the \"Emulate Group\" menu item\n"
           "  --version    print the version and exit\n"
           "  --help       print this help and exit\n"
           "\n"
           "The brand follows the program's path: a path containing \"vormesh\" (any letter "
           "case)\n"
           "starts VOR-MESH, as z70config-vormesh does; any other starts PlantWave.\n"
           "See z70config(1).\n";
  if (given(arguments, "--version"))
    return brand.productLabel + " Configurator " + std::string(programVersion()) +
           "\n"
           "License GPL-3.0-or-later: GNU GPL version 3 or later "
           "<https://gnu.org/licenses/gpl.html>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
  // Other arguments, unknown ones included, are not judged here; they leave the result empty.
  return std::nullopt;
}

}  // namespace z70
