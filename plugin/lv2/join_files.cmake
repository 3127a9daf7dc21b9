# cmake -DOUTPUT=file -DPARTS="a;b" -P join_files.cmake: OUTPUT becomes the parts one after another.
set(text "")
foreach(part ${PARTS})
  file(READ ${part} content)
  string(APPEND text "${content}")
endforeach()
file(WRITE ${OUTPUT}.part "${text}")
file(RENAME ${OUTPUT}.part ${OUTPUT})
