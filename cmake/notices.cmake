# Script mode: writes NOTICES.txt, the full licence texts of what the wizard
# is built from and of everything its credits name.
#
#   cmake -DCREDITS=credits.tsv -DLIBS=notices-libs.cmake -DOUT=NOTICES.txt
#         -DVERSION=2026.11.3 -P notices.cmake
#
# CREDITS holds one credit per line (name, role, licence, address, parted by
# tabs), as the credits tool writes them. LIBS sets `notice_libs` (ids) and,
# per id, `notice_<id>_name`, `notice_<id>_url` (the upstream address a credit
# names it by) and either `notice_<id>_files` (files the build links, whose
# Debian packages hold the licence files) or `notice_<id>_license` (the
# licence file itself, for what comes from another package manager) with
# `notice_<id>_from` (where that file came from, in words).
#
# Every text is taken from the installed files; a licence that is not there
# is named, never written out from memory.

cmake_minimum_required(VERSION 3.25)
include(${LIBS})

set(rule "========================================================================")
find_program(DPKG_QUERY dpkg-query)

# The Debian package that installed `path`, or "" when none is known.
function(owner_package path out)
  set(${out} "" PARENT_SCOPE)
  if(NOT DPKG_QUERY OR NOT EXISTS "${path}")
    return()
  endif()
  file(REAL_PATH "${path}" real)
  set(tries "${real}" "${path}")
  # With /usr merged, dpkg may know a library by its /lib name.
  foreach(p IN ITEMS "${real}" "${path}")
    if(p MATCHES "^/usr(/lib.*)$")
      list(APPEND tries "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  foreach(p IN LISTS tries)
    execute_process(COMMAND ${DPKG_QUERY} -S "${p}" OUTPUT_VARIABLE o RESULT_VARIABLE rc ERROR_QUIET
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(rc EQUAL 0 AND o MATCHES "^([^:, ]+)")
      set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

function(package_version pkg out)
  execute_process(COMMAND ${DPKG_QUERY} -W -f=\${Version} "${pkg}" OUTPUT_VARIABLE v RESULT_VARIABLE rc ERROR_QUIET
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    set(v "")
  endif()
  set(${out} "${v}" PARENT_SCOPE)
endfunction()

# The credits, in the order the credits dialog lists them. Semicolons in a
# field are kept apart from CMake's list separator while the lines are split.
set(semi "<semicolon>")
file(READ "${CREDITS}" credits_text)
string(REPLACE ";" "${semi}" credits_text "${credits_text}")
string(REPLACE "\n" ";" credit_lines "${credits_text}")
set(credit_ids "")
set(n 0)
foreach(line IN LISTS credit_lines)
  if(line STREQUAL "")
    continue()
  endif()
  string(REPLACE "\t" ";" f "${line}")
  list(LENGTH f len)
  if(len LESS 4)
    continue()
  endif()
  math(EXPR n "${n} + 1")
  foreach(i name role license url)
    list(POP_FRONT f v)
    string(REPLACE "${semi}" ";" v "${v}")
    set(credit_${n}_${i} "${v}")
  endforeach()
  list(APPEND credit_ids ${n})
endforeach()

# Which credits a linked library answers for: those naming its address.
foreach(id IN LISTS notice_libs)
  set(notice_${id}_credits "")
  foreach(c IN LISTS credit_ids)
    if(credit_${c}_url STREQUAL notice_${id}_url)
      list(APPEND notice_${id}_credits ${c})
      set(credit_${c}_lib ${id})
    endif()
  endforeach()
endforeach()

set(body "")
set(contents "")
set(referred "")  # common licence files the texts point to
set(seen_texts "")

macro(credited_lines ids)
  foreach(c IN LISTS ${ids})
    string(APPEND body "Credited as: ${credit_${c}_name}: ${credit_${c}_role} (${credit_${c}_license})\n")
    string(APPEND body "             ${credit_${c}_url}\n")
  endforeach()
endmacro()

macro(section title)
  string(APPEND contents "  ${title}\n")
  string(APPEND body "\n${rule}\n${title}\n${rule}\n")
endmacro()

# Appends one licence file's text, once per distinct text, and notes the
# common licences it refers to; `label` says where the file came from.
macro(licence_text file label)
  file(READ "${file}" text)
  string(SHA256 digest "${text}")
  list(FIND seen_texts "${digest}" at)
  if(at GREATER -1)
    string(APPEND body "\nThe licence text from ${label} is the same as one above.\n")
  else()
    list(APPEND seen_texts "${digest}")
    string(APPEND body "\nLicence text from ${label}:\n\n${text}\n")
    string(REGEX MATCHALL "/usr/share/common-licenses/[A-Za-z0-9._+-]+" refs "${text}")
    foreach(r IN LISTS refs)
      string(REGEX REPLACE "\\.+$" "" r "${r}")
      if(EXISTS "${r}")
        list(APPEND referred "${r}")
      endif()
    endforeach()
  endif()
endmacro()

# What the wizard is built from, each with every credit that names it.
set(missing "")
foreach(id IN LISTS notice_libs)
  section("${notice_${id}_name}")
  credited_lines(notice_${id}_credits)
  set(found 0)
  if(DEFINED notice_${id}_license)
    if(EXISTS "${notice_${id}_license}")
      licence_text("${notice_${id}_license}" "${notice_${id}_from}")
      set(found 1)
    endif()
  else()
    set(pkgs "")
    foreach(file IN LISTS notice_${id}_files)
      owner_package("${file}" pkg)
      if(pkg AND NOT pkg IN_LIST pkgs)
        list(APPEND pkgs ${pkg})
      endif()
    endforeach()
    foreach(pkg IN LISTS pkgs)
      set(copyright "/usr/share/doc/${pkg}/copyright")
      if(EXISTS "${copyright}")
        package_version(${pkg} ver)
        licence_text("${copyright}" "${copyright} (Debian package ${pkg} ${ver})")
        set(found 1)
      endif()
    endforeach()
  endif()
  if(NOT found)
    list(APPEND missing "${notice_${id}_name}")
    string(APPEND body "\nThe licence text of this library was not found when this wizard was built.\n")
  endif()
endforeach()

# The credited components the wizard is not built from (the game's port and
# what it uses): their licence texts come with them, not with the wizard.
foreach(c IN LISTS credit_ids)
  if(DEFINED credit_${c}_lib)
    continue()
  endif()
  section("${credit_${c}_name}")
  set(one ${c})
  credited_lines(one)
  string(APPEND body "\nThis component is not part of the wizard's own build, and its full licence text was not\n"
       "available when this wizard was built: it comes with the component, at the address above.\n")
endforeach()

list(REMOVE_DUPLICATES referred)
set(appendix "")
set(done_real "")
foreach(r IN LISTS referred)
  file(REAL_PATH "${r}" real)
  if(real IN_LIST done_real)
    continue()
  endif()
  list(APPEND done_real "${real}")
  file(READ "${real}" text)
  string(APPEND appendix "\n--- ${r} ---\n\n${text}\n")
endforeach()
if(NOT appendix STREQUAL "")
  section("Licence texts referred to above")
  string(APPEND body "${appendix}")
endif()

string(CONCAT head "NOTICES for the build wizard ${VERSION}\n\n"
       "The licences of the software this wizard is built from, and of every component\n"
       "its \"Open-source\" credits name. Each text below is taken from the files that\n"
       "came with that software when this wizard was built.\n\nContents\n" "${contents}")
file(WRITE "${OUT}.tmp" "${head}${body}")
file(RENAME "${OUT}.tmp" "${OUT}")
if(missing)
  list(JOIN missing ", " names)
  message(WARNING "NOTICES.txt: no licence text found for ${names}")
endif()
