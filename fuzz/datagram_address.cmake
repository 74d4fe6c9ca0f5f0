qm_add_fuzz(datagram_address ${PROJECT_SOURCE_DIR}/fuzz/DatagramAddressFuzz.cpp GameSound)
