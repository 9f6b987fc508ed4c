# Compiler settings every target of the project links through lumivar_options.
add_library(lumivar_options INTERFACE)
target_compile_features(lumivar_options INTERFACE cxx_std_20)
target_compile_definitions(lumivar_options INTERFACE
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_KEYWORDS
  QT_NO_CAST_FROM_BYTEARRAY
  QT_USE_QSTRINGBUILDER)
if(MSVC)
  # Sources are UTF-8 (the Slovak texts); /permissive- for standard C++.
  target_compile_options(lumivar_options INTERFACE /W4 /permissive- /utf-8 /Zc:__cplusplus)
  if(LUMIVAR_WERROR)
    target_compile_options(lumivar_options INTERFACE /WX)
  endif()
else()
  target_compile_options(lumivar_options INTERFACE -Wall -Wextra -Wpedantic)
  if(LUMIVAR_WERROR)
    target_compile_options(lumivar_options INTERFACE -Werror)
  endif()
endif()

if(LUMIVAR_SANITIZE AND NOT MSVC)
  string(REPLACE "," ";" _lumivar_sanitizers "${LUMIVAR_SANITIZE}")
  set(_flags -fno-omit-frame-pointer -g)
  foreach(_s IN LISTS _lumivar_sanitizers)
    list(APPEND _flags -fsanitize=${_s})
    if(_s STREQUAL "undefined")
      list(APPEND _flags -fno-sanitize-recover=undefined)
    endif()
  endforeach()
  target_compile_options(lumivar_options INTERFACE ${_flags})
  target_link_options(lumivar_options INTERFACE ${_flags})
endif()
