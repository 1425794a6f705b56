#pragma once
// The program's table of 703 named colours (RGB, opaque), used to tell lines apart.
#include <cstdint>

constexpr int kNamedColorCount = 703;

// Entry i of the table (i taken modulo the table size), as 0xffRRGGBB.
std::uint32_t namedColor(int i);
