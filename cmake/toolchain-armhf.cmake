# Debian's cross compiler for 32-bit ARM with hardware floating point
# (g++-arm-linux-gnueabihf): Raspberry Pi OS of 32 bits, and the Pi 2 and
# Zero 2. Libraries of that machine (libsodium-dev:armhf) are found in
# Debian's multiarch directories.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
