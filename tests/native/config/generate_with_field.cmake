# Runs the configuration generator on a copy of the configuration with one field changed.
# -DGENERATOR= -DCONFIG= -DWORK_DIR= -DFIELD=app,windows,0,skipTaskbar -DVALUE=true
# -DREFUSAL=<text the generator must fail with, or empty when it must succeed>
file(READ ${CONFIG} document)
string(REPLACE "," ";" path "${FIELD}")
string(JSON document SET "${document}" ${path} "${VALUE}")
file(MAKE_DIRECTORY ${WORK_DIR})
file(WRITE ${WORK_DIR}/application.json "${document}")
execute_process(
    COMMAND ${GENERATOR} ${WORK_DIR}/application.json ${WORK_DIR}/app_configuration.hpp
            ${WORK_DIR}/app.rc icon.ico app.manifest
    RESULT_VARIABLE status
    ERROR_VARIABLE errors)

if(REFUSAL STREQUAL "")
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "the generator refused the configuration: ${errors}")
    endif()
elseif(status EQUAL 0)
    message(FATAL_ERROR "the generator accepted ${FIELD} = ${VALUE}")
elseif(NOT errors MATCHES "${REFUSAL}")
    message(FATAL_ERROR "the generator failed, but not with \"${REFUSAL}\": ${errors}")
endif()
