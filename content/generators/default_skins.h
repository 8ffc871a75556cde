// Paints the four default skins and writes their archives.
#pragma once

#include <filesystem>
#include <string>

// Writes "main.skin", "skin2.skin", "transparent.skin" and "altbutton.skin" into outdir (made if missing).
// False with error set when a picture cannot be painted or encoded or an archive cannot be written.
bool WriteDefaultSkins(const std::filesystem::path& outdir, std::string& error);
