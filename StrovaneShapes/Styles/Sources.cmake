# Style elements, the RTF reader, text and images of the diagram model.
list(APPEND _strovane_sources
  Styles/StyleValues.cpp
  Styles/StyleColor.cpp
  Styles/StyleElement.cpp
  Styles/FillStyleElement.cpp
  Styles/ShadowStyleElement.cpp
  Styles/StrokeStyleElement.cpp
  Styles/LineEnd.cpp
  Styles/LineStyleElement.cpp
  Styles/StyleDictionaryHelper.cpp
  RTF/RTFCodePages.cpp
  RTF/VUIRTFReader.cpp
  RTF/RTFAttributedText.cpp
  Text/DTTextStorage.cpp
  Text/TextArea.cpp
  Text/TextAreaAttributes.cpp
  Text/TextAttributeKeys.cpp
  Text/TextTag.cpp
  Images/ImageReference.cpp
  Images/ImageReferenceDerived.cpp
  Images/TIFFImageData.cpp
  Images/DTFileReference.cpp
  Images/ImageReferenceLinkedFiles.cpp
  Images/ImageFill.cpp
)
list(APPEND _strovane_tests
  tests/StyleElementTests.cpp
  tests/RTFReaderTests.cpp
  tests/StyleLineTests.cpp
  tests/TextStorageTests.cpp
  tests/TextAreaTests.cpp
  tests/TextAreaAttributeTests.cpp
  tests/ImageReferenceTests.cpp
  tests/ImageFillTests.cpp
  tests/TextTagTests.cpp
)
# ICU converts case in the user's locale; libtiff reads and writes TIFF
# images, zlib packs their decoded pixels for the platform's image reader.
find_package(PkgConfig REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(STROVANE_ICU_UC REQUIRED IMPORTED_TARGET icu-uc)
pkg_check_modules(STROVANE_TIFF REQUIRED IMPORTED_TARGET libtiff-4)
list(APPEND _strovane_links PlatformStyle PlatformText PlatformGraphics PkgConfig::STROVANE_ICU_UC
  PkgConfig::STROVANE_TIFF ZLIB::ZLIB)
if(ZK_FUZZ)
  # libFuzzer targets over what documents feed in: RTF text, the
  # property-list forms of styles and text, and image files read as TIFF.
  # Seeds in fuzz/corpus/<target>/.
  foreach(_fuzz RTF/fuzz/FuzzRTFReader Styles/fuzz/FuzzStylePropertyList Images/fuzz/FuzzTIFFImageData)
    get_filename_component(_target ${_fuzz} NAME)
    add_executable(${_target} ${CMAKE_CURRENT_SOURCE_DIR}/${_fuzz}.cpp)
    target_compile_options(${_target} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${_target} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${_target} PRIVATE StrovaneShapes zk_options)
  endforeach()
endif()
if(ZK_BUILD_TESTS)
  # Text is measured and read with the pinned DejaVu fonts alone, as in the
  # other test programs that draw.
  list(APPEND _strovane_tests ${PROJECT_SOURCE_DIR}/Platform/GuiTestEnvironment.cpp)
  set_source_files_properties(${PROJECT_SOURCE_DIR}/Platform/GuiTestEnvironment.cpp PROPERTIES
    COMPILE_DEFINITIONS "ZK_TEST_FONTCONFIG=\"${PROJECT_BINARY_DIR}/testfonts/fonts.conf\"")
endif()
