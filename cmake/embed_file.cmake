# Script mode of wizard_embed: writes OUT, a C++ source holding IN's bytes.
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" len)
math(EXPR size "${len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE ${OUT}.tmp
"// Generated from ${IN}; do not edit.\n#include <string_view>\n\nnamespace ${NS} {\nnamespace {\nconst unsigned char data[] = {\n${bytes}0};\n}  // namespace\nstd::string_view ${NAME}() { return std::string_view(reinterpret_cast<const char*>(data), ${size}); }\n}  // namespace ${NS}\n")
file(RENAME ${OUT}.tmp ${OUT})
