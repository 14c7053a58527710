# Shapes and path geometry of the diagram model, with the path class they
# build on (VaroAppKit/).
list(APPEND _strovane_sources
  VaroAppKit/VABezierPath.cpp
  VaroAppKit/VAPathIntersections.cpp
  Shapes/PathMeasurement.cpp
  Shapes/PartialPaths.cpp
  Shapes/PathHitTesting.cpp
  Shapes/PathBooleanOperations.cpp)
list(APPEND _strovane_tests
  tests/VaroAppKitPathTests.cpp
  tests/PathMeasurementTests.cpp
  tests/PathPartialTests.cpp
  tests/PathHitTests.cpp
  tests/PathBooleanTests.cpp)
list(APPEND _strovane_links StrovaneScale)
