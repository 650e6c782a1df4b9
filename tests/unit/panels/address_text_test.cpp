#include "panels/address_text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

namespace {

std::string CopyOf(const AddressText& address) {
  char out[kAddressTextCapacity];
  std::memset(out, 'x', sizeof out);
  address.Copy(out);
  EXPECT_EQ(out[kAddressTextCapacity - 1], '\0');
  return out;
}

TEST(AddressText, KeepsAtMostSevenCharacters) {
  AddressText address;
  EXPECT_TRUE(address.IsEmpty());
  EXPECT_EQ(CopyOf(address), "");
  const struct {
    const char* set;
    const char* kept;
  } cases[] = {
      {"01", "01"}, {"F", "F"}, {"1234567", "1234567"}, {"123456789ABCDEF", "1234567"}, {"", ""}};
  for (const auto& c : cases) {
    address.Set(c.set);
    EXPECT_EQ(CopyOf(address), c.kept) << c.set;
  }
  address.Set("7F");
  address.Set(nullptr);
  EXPECT_TRUE(address.IsEmpty());
}

TEST(AddressText, AReaderOnAnotherThreadNeverSeesATornText) {
  AddressText address;
  address.Set("01");
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!done.load()) {
      const std::string text = CopyOf(address);
      if (text != "01" && text != "ABCDEF7") torn.fetch_add(1);
    }
  });
  for (int i = 0; i < 20000; ++i) address.Set(i % 2 == 0 ? "ABCDEF7" : "01");
  done.store(true);
  reader.join();
  EXPECT_EQ(torn.load(), 0);
}

}  // namespace
