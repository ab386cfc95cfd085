# Writes SOURCE, defining board::builtInPage() as the bytes of PAGE (none
# when PAGE is empty), every byte escaped in one string literal.
set(bytes "")
if(PAGE)
  file(READ ${PAGE} hex HEX)
  string(REGEX REPLACE "(..)" "\\\\x\\1" bytes "${hex}")
endif()
file(WRITE ${SOURCE} "#include \"board/built_in_page.h\"\n\nnamespace board {\n\nnamespace {\n\nconstexpr char PAGE[] = \"${bytes}\";\n\n}  // namespace\n\nstd::string_view builtInPage() { return {PAGE, sizeof PAGE - 1}; }\n\n}  // namespace board\n")
