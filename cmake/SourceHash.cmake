# cmake -DROOT=<folder> -DLIST=<file naming sources under ROOT> -DOUT=<file.cpp> -DNAME=<variable>
#       -P SourceHash.cmake
# Writes a C++ file defining NAME as the SHA-256 of the listed files (their
# names and contents); the file is left alone while the hash stays the same,
# so nothing that uses it is built again for nothing.
file(STRINGS ${LIST} _files)
set(_all "")
foreach(f ${_files})
    if(EXISTS ${ROOT}/${f})
        file(SHA256 ${ROOT}/${f} _h)
    else()
        set(_h missing)
    endif()
    string(APPEND _all "${f}=${_h}\n")
endforeach()
string(SHA256 _hash "${_all}")
# Written only when the text changes.
file(CONFIGURE OUTPUT ${OUT}
    CONTENT "extern const char* const ${NAME};\nconst char* const ${NAME} = \"${_hash}\";\n"
    @ONLY)
