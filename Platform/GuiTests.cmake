# zk_add_gui_tests(target lib folder): like zk_add_tests, for libraries that
# draw: the tests run on Qt's windowless "offscreen" platform with the DejaVu
# fonts alone (GuiTestEnvironment.cpp), so that text measures and renders the
# same on every machine.
set(ZK_TEST_FONTCONFIG ${PROJECT_BINARY_DIR}/testfonts/fonts.conf)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/testfonts/cache)
file(WRITE ${ZK_TEST_FONTCONFIG}.in
"<?xml version=\"1.0\"?>
<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>${PROJECT_BINARY_DIR}/testfonts/cache</cachedir>
  <match target=\"font\">
    <edit name=\"hinting\" mode=\"assign\"><bool>false</bool></edit>
    <edit name=\"antialias\" mode=\"assign\"><bool>true</bool></edit>
  </match>
</fontconfig>
")
configure_file(${ZK_TEST_FONTCONFIG}.in ${ZK_TEST_FONTCONFIG} COPYONLY)

function(zk_add_gui_tests target lib folder)
  file(GLOB _sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  add_executable(${target} ${_sources} ${PROJECT_SOURCE_DIR}/Platform/GuiTestEnvironment.cpp)
  target_link_libraries(${target} PRIVATE ${lib} GTest::gtest GTest::gtest_main zk_options)
  target_compile_definitions(${target} PRIVATE ZK_TEST_DATA_DIR="${folder}/data"
                             ZK_TEST_FONTCONFIG="${PROJECT_BINARY_DIR}/testfonts/fonts.conf")
  zk_register_tests(${target} "TZ=UTC")
endfunction()
