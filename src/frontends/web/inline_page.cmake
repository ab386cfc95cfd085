# The page with the game's script inline: SHELL's {{{ SCRIPT }}} replaced by
# the script SCRIPT, written to PAGE.
file(READ ${SHELL} page)
file(READ ${SCRIPT} script)
string(FIND "${script}" "</script" closing)
if(NOT closing EQUAL -1)
  message(FATAL_ERROR "${SCRIPT} holds </script and cannot go inline")
endif()
string(REPLACE "{{{ SCRIPT }}}" "<script>\n${script}</script>" page "${page}")
file(WRITE ${PAGE} "${page}")
