// NOTICES.txt beside the built program: a section for every library the
// wizard links, holding that library's licence text, and a line for every
// credit the wizard can show.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/files.h"
#include "gamecfg/gamecfg.h"

namespace {

namespace fs = std::filesystem;

TEST(Notices, BesideTheProgramWithEveryLibraryAndCredit) {
  fs::path file = fs::path(WIZARD_EXE).parent_path() / "NOTICES.txt";
  auto text = base::readFile(file);
  ASSERT_TRUE(text) << text.error().message();
  const std::string rule(72, '=');
  auto section = [&](const std::string& name) {
    std::string head = "\n" + rule + "\n" + name + "\n" + rule + "\n";
    size_t at = text->find(head);
    if (at == std::string::npos) return std::string();
    at += head.size();
    return text->substr(at, text->find("\n" + rule + "\n", at) - at);
  };

  const std::vector<std::string> libraries = {"Qt",      "libcurl", "RE2", "libarchive", "nlohmann-json",
                                              "{fmt}",   "OpenSSL", "GCC C++ standard library (libstdc++)",
                                              "Tabler Icons"};
  for (const std::string& name : libraries) {
    std::string body = section(name);
    ASSERT_FALSE(body.empty()) << "no section for " << name;
    EXPECT_NE(body.find("\nLicence text from "), std::string::npos) << name << " has no licence text";
  }
  EXPECT_NE(section("Tabler Icons").find("Permission is hereby granted"), std::string::npos);
  // The texts that the packages' licence files only point to are there in full.
  EXPECT_NE(section("Licence texts referred to above").find("GNU LESSER GENERAL PUBLIC LICENSE"), std::string::npos);

  auto cfg = gamecfg::Embedded();
  ASSERT_TRUE(cfg) << cfg.error().message();
  std::vector<gamecfg::Credit> credits = gamecfg::defaultCredits();
  if (cfg->has_value())
    for (const gamecfg::Credit& c : (*cfg)->CreditList()) credits.push_back(c);
  for (const gamecfg::Credit& c : credits)
    EXPECT_NE(text->find("Credited as: " + c.name + ": "), std::string::npos) << c.name;
  // A credited component the wizard is not built from says where its text is.
  if (cfg->has_value() && !(*cfg)->CreditList().empty()) {
    const gamecfg::Credit port = (*cfg)->CreditList().front();
    std::string body = section(port.name);
    if (body.find("\nLicence text from ") == std::string::npos)
      EXPECT_NE(body.find("full licence text was not\navailable"), std::string::npos) << body;
  }
}

}  // namespace
