# Writes OUTPUT, a C++ source holding the PEM files INPUTS concatenated, as the
# byte array behind inkwarden::client::root_certificates().
# Only the certificate blocks are kept; comments between them are dropped.
set(pem "")
list(LENGTH INPUTS input_count)
foreach(input ${INPUTS})
  file(STRINGS ${input} lines)
  set(inside FALSE)
  foreach(line IN LISTS lines)
    if(line STREQUAL "-----BEGIN CERTIFICATE-----")
      set(inside TRUE)
    endif()
    if(inside)
      string(APPEND pem "${line}\n")
    endif()
    if(line STREQUAL "-----END CERTIFICATE-----")
      set(inside FALSE)
    endif()
  endforeach()
endforeach()
if(pem STREQUAL "")
  message(FATAL_ERROR "no certificates found in ${INPUTS}")
endif()

# Base64 lines hold only [A-Za-z0-9+/=] and the armour lines only letters,
# dashes and spaces, so each line fits in an ordinary string literal.
string(REPLACE "\n" "\\n\"\n\"" body "${pem}")
file(WRITE ${OUTPUT}.tmp
"// Generated at build time from ${input_count} PEM files. Do not edit.
#include \"client/root_certificates.hpp\"

namespace inkwarden::client {
namespace {
constexpr char pem[] =
\"${body}\";
} // namespace

std::string_view root_certificates() { return {pem, sizeof pem - 1}; }

} // namespace inkwarden::client
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
