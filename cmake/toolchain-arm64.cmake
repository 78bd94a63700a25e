# Debian's cross compiler for 64-bit ARM (g++-aarch64-linux-gnu): the
# Raspberry Pi 3, 4 and 5 under a 64-bit system. Libraries of that machine
# (libsodium-dev:arm64) are found in Debian's multiarch directories.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
