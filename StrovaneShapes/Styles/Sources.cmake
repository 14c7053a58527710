# Style elements, the RTF reader, text and images of the diagram model.
list(APPEND _strovane_sources
  Styles/StyleValues.cpp
  Styles/StyleColor.cpp
  Styles/StyleElement.cpp
  Styles/FillStyleElement.cpp
  Styles/ShadowStyleElement.cpp
  Styles/StrokeStyleElement.cpp
  RTF/RTFCodePages.cpp
  RTF/VUIRTFReader.cpp
)
list(APPEND _strovane_tests
  tests/StyleElementTests.cpp
  tests/RTFReaderTests.cpp
)
list(APPEND _strovane_links PlatformStyle PlatformText)
