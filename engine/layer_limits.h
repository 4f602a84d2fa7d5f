#pragma once
// Limits of a layer description, checked before a network is built (and when a network file
// is read): at least 2 layers, every layer at least 1 node, at most kMaxNodes nodes and
// kMaxLinks links in all (the link count being the sum of the products of consecutive sizes).
#include <cstdint>
#include <optional>
#include <string>

inline constexpr int64_t kMaxNodes = 100000;
inline constexpr int64_t kMaxLinks = 1000000;

// Empty when `count` layers of `sizes` are within the limits; otherwise a clear English reason
// ("A network needs at least 2 layers; got 1."). A null `sizes` is refused unless the count
// itself already is.
std::optional<std::string> CheckLayerSizes(int32_t count, const int32_t* sizes);
