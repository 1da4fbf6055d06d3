#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "sped/Layout.h"

namespace sped::ecf {

// One ECF layout: its registers' fields (Layout) and its code; the switches
// where layouts differ in selection rather than in fields go here too.
struct EcfLayout : Layout {
    std::string code;  // COD_VER of 0000 ("0010")
};

const EcfLayout& layout0010();
// The layout of a code ("0010"); nullptr when this program does not write it.
const EcfLayout* findEcfLayout(std::string_view code);

}  // namespace sped::ecf
