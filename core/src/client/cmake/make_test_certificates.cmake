# Generates test certificates with the openssl program OPENSSL into DIR.
#   MODE=ca:          ca.crt/ca.key, a test certificate authority, and
#                     localhost.crt/localhost.key, a server certificate for
#                     localhost, 127.0.0.1 and ::1 signed by it.
#   MODE=self-signed: self-signed.crt/self-signed.key for the same names,
#                     signed by nobody the client trusts.
file(MAKE_DIRECTORY ${DIR})
set(server_ext ${DIR}/server.ext)
file(WRITE ${server_ext}
"basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = DNS:localhost, IP:127.0.0.1, IP:::1
")

function(run)
  execute_process(COMMAND ${OPENSSL} ${ARGN} RESULT_VARIABLE status
                  OUTPUT_QUIET ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "openssl ${ARGN} failed: ${errors}")
  endif()
endfunction()

set(ec -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
if(MODE STREQUAL "ca")
  run(req -x509 ${ec} -days 3650 -subj "/CN=Inkwarden Test CA"
      -addext "basicConstraints=critical,CA:TRUE"
      -addext "keyUsage=critical,keyCertSign,cRLSign"
      -keyout ${DIR}/ca.key -out ${DIR}/ca.crt)
  run(req ${ec} -subj "/CN=localhost" -keyout ${DIR}/localhost.key -out ${DIR}/localhost.csr)
  run(x509 -req -in ${DIR}/localhost.csr -CA ${DIR}/ca.crt -CAkey ${DIR}/ca.key
      -CAcreateserial -days 3650 -extfile ${server_ext} -out ${DIR}/localhost.crt)
  file(REMOVE ${DIR}/localhost.csr ${DIR}/ca.srl)
elseif(MODE STREQUAL "self-signed")
  run(req -x509 ${ec} -days 3650 -subj "/CN=localhost"
      -addext "subjectAltName=DNS:localhost,IP:127.0.0.1,IP:::1"
      -addext "extendedKeyUsage=serverAuth"
      -keyout ${DIR}/self-signed.key -out ${DIR}/self-signed.crt)
else()
  message(FATAL_ERROR "unknown MODE ${MODE}")
endif()
file(REMOVE ${server_ext})
