// The packed web root, compiled into the executable by the assembler (see web_pack_blob.cpp).
#pragma once

#include <string_view>

namespace belvane {

std::string_view embeddedWebPack();

} // namespace belvane
