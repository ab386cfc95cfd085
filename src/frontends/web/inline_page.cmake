# The page with the game's script inline: SHELL's {{{ SCRIPT }}} replaced by
# the script SCRIPT after its WebAssembly WASM (gzip in base64) as the string
# kelvanoWasm, and {{{ ICON }}} by the SVG ICON as a data: address, written to PAGE.
file(READ ${SHELL} page)
file(READ ${WASM} wasm)
file(READ ${SCRIPT} script)
string(PREPEND script "var kelvanoWasm=\"${wasm}\";\n")
string(FIND "${script}" "</script" closing)
if(NOT closing EQUAL -1)
  message(FATAL_ERROR "${SCRIPT} holds </script and cannot go inline")
endif()
string(REPLACE "{{{ SCRIPT }}}" "<script>\n${script}</script>" page "${page}")
# In a data: address the SVG's own characters that mean something there are
# escaped; its attributes' double quotes become single ones, as the address
# itself stands between double quotes.
file(READ ${ICON} icon)
string(REPLACE "%" "%25" icon "${icon}")
string(REPLACE "#" "%23" icon "${icon}")
string(REPLACE "<" "%3C" icon "${icon}")
string(REPLACE ">" "%3E" icon "${icon}")
string(REPLACE "\"" "'" icon "${icon}")
string(REPLACE "\n" "" icon "${icon}")
string(REPLACE "{{{ ICON }}}" "data:image/svg+xml,${icon}" page "${page}")
file(WRITE ${PAGE} "${page}")
