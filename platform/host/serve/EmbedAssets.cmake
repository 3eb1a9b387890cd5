# Writes a C++ source that holds the page's files, so the program serves them from memory.
# Run with -DASSET_DIR=<folder> -DASSETS=<name,name,...> -DOUTPUT=<file.cpp>.
string(REPLACE "," ";" names "${ASSETS}")
set(arrays "")
set(entries "")
set(index 0)
foreach(name IN LISTS names)
  file(READ "${ASSET_DIR}/${name}" hex HEX)
  string(LENGTH "${hex}" hexLength)
  math(EXPR size "${hexLength} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(REGEX REPLACE "(('\\\\x..',){20})" "\\1\n" bytes "${bytes}")
  if(name MATCHES "\\.html$")
    set(type "text/html; charset=utf-8")
  elseif(name MATCHES "\\.js$")
    set(type "text/javascript; charset=utf-8")
  elseif(name MATCHES "\\.css$")
    set(type "text/css; charset=utf-8")
  elseif(name MATCHES "\\.svg$")
    set(type "image/svg+xml")
  else()
    message(FATAL_ERROR "no content type for ${name}")
  endif()
  string(APPEND arrays "const char asset${index}[] = {\n${bytes}\n};\n\n")
  string(APPEND entries "    PageAsset{\"/${name}\", \"${type}\", std::string_view(asset${index}, ${size})},\n")
  math(EXPR index "${index} + 1")
endforeach()

set(source "// Made from the files in ${ASSET_DIR} when the program is built.
#include \"platform/host/serve/PageAssets.hpp\"

namespace platform::host::serve {

namespace {

${arrays}const PageAsset assets[] = {
${entries}};

}  // namespace

const PageAsset* findPageAsset(std::string_view path) {
    for (const PageAsset& asset : assets) {
        if (asset.path == path) return &asset;
    }
    return nullptr;
}

}  // namespace platform::host::serve
")
file(WRITE "${OUTPUT}" "${source}")
