#pragma once
// Where a DXF file's entities can be cut into pieces that several readers read at once.

#include <cstddef>
#include <string_view>
#include <vector>

namespace pikmor {

// Cuts bytes[from, bytes.size()) into up to `parts` pieces that each begin with an entity
// (a line the tokenizer reads as the group code 0, followed by an entity's name, not a VERTEX
// or SEQEND of a polyline going on). Returns the starts, the first being `from`.
std::vector<std::size_t> SplitEntities(std::string_view bytes, std::size_t from, unsigned parts);

}  // namespace pikmor
