# The HBA access layer's pure parts: the library list reader, the attribute texts and the PCI id
# lookup (the latter runs shell commands over small trees built in temporary directories).
add_executable(fcfw_hba_pure_tests
  ${CMAKE_CURRENT_LIST_DIR}/hba_config_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/attribute_text_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pci_ids_test.cpp
)
target_link_libraries(fcfw_hba_pure_tests PRIVATE fcfw_hba fcfw_test_support GTest::gtest_main)
gtest_discover_tests(fcfw_hba_pure_tests DISCOVERY_TIMEOUT 60)
