#pragma once

// Which transfer channel fetched the file: the main one (Inet1) or the second one (Inet3).
enum class Channel { kMain, kSecond };
