# Shapes and path geometry of the diagram model, with the path class they
# build on (VaroAppKit/).
list(APPEND _strovane_sources
  VaroAppKit/VABezierPath.cpp
  Shapes/PathMeasurement.cpp
  Shapes/PartialPaths.cpp
  Shapes/PathHitTesting.cpp)
list(APPEND _strovane_tests
  tests/VaroAppKitPathTests.cpp
  tests/PathMeasurementTests.cpp
  tests/PathPartialTests.cpp
  tests/PathHitTests.cpp)
list(APPEND _strovane_links StrovaneScale)
