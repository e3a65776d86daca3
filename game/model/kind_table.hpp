#pragma once
// The row of a kind in a constant table of records with a `kind` text. The kinds the simulation
// holds (an enemy's, an arrow's) are views of the table's own text, so their row is found by
// address before any text is compared: the WebAssembly build compares text a byte at a time in
// a library call, and the enemy and arrow steps look kinds up every tick.
#include <string_view>

namespace belvane {

template <class Table>
const typename Table::value_type* findKindRow(const Table& table, std::string_view kind) {
  for (const auto& row : table) {
    if (row.kind.data() == kind.data() && row.kind.size() == kind.size()) return &row;
  }
  for (const auto& row : table) {
    if (row.kind == kind) return &row;
  }
  return nullptr;
}

} // namespace belvane
