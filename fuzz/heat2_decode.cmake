# The whole SDK library is linked so that every declared class registers itself.
qm_add_fuzz(heat2_decode ${PROJECT_SOURCE_DIR}/fuzz/Heat2DecodeFuzz.cpp "$<LINK_LIBRARY:WHOLE_ARCHIVE,VardaSDK>")
