// Writes the seed corpora of the fuzz targets whose inputs the program
// itself produces: channel images read from the shipped definition files,
// CSV and package texts from the editors' and the package's writers, memory
// dump pages, maintenance records and device areas from the program's and
// the device library's own code.
//
//   fuzz_seeds <source folder> <corpus folder>
//
// Each seed goes to <corpus folder>/<fuzzer>/<name> with the fuzzer's knob
// bytes in front where the fuzzer reads some (see each fuzzer's source).
// The committed corpora in tests/fuzz/corpus were made by this program; run
// it again when a writer changes.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/editors/zgtcp/csv.h"
#include "app/editors/zgtls/csv.h"
#include "app/maint/dumppatch.h"
#include "app/maint/record.h"
#include "app/setupdata/defs.h"
#include "app/zgpkg/record.h"
#include "app/zgpkg/tlstext.h"
#include "devlib/common/nacact.h"
#include "devlib/common/netdata.h"
#include "platform/cp932.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

fs::path gCorpus;

void Write(const std::string& fuzzer, const std::string& name, const Bytes& bytes) {
  const fs::path dir = gCorpus / fuzzer;
  fs::create_directories(dir);
  std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::cerr << "cannot write " << (dir / name) << "\n";
    std::exit(1);
  }
}

Bytes Join(Bytes head, const std::string& text) {
  head.insert(head.end(), text.begin(), text.end());
  return head;
}

Bytes Join(Bytes head, const Bytes& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// Column 0 of a shipped definition file, read by the program's reader.
Bytes DefImage(const fs::path& source, const char* file, int columns, std::size_t groups) {
  Bytes table(static_cast<std::size_t>(columns) * groups, 0);
  if (kiptel::ReadDefTableFile(source / "data" / "stage" / file, columns, groups, true, table) !=
      kiptel::DefReadStatus::Ok) {
    std::cerr << "cannot read " << file << "\n";
    std::exit(1);
  }
  table.resize(groups);
  return table;
}

kiptel::Octets Ip(int a, int b, int c, int d) {
  return {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(c),
          static_cast<std::uint8_t>(d)};
}

// A Zengin TCP/IP record with entries in its authentication and remote tables.
kiptel::ZtcpExtRecord TcpRecord() {
  kiptel::ZtcpExtRecord r;
  kiptel::InitZtcpRecord(r);
  kiptel::ClearZtcpRecord(r);
  r.FileVersion = 3;
  r.InAuth[0] = {kiptel::kInAuthUsed, "user01", "pass01"};
  r.InAuth[7] = {kiptel::kInAuthUsed, "branch7", "secret7"};
  kiptel::OutRemoteEntry& e = r.OutRemote[0];
  e.Number = "1";
  e.Phone = "0312345678";
  e.Port = "10000";
  e.AuthId = "kob";
  e.AuthPassword = "kobpass";
  e.Address = Ip(192, 168, 10, 20);
  e.AuthMethod = 1;
  e.KobId = "host";
  e.KobPassword = "hostpass";
  r.OutRemote[1] = e;
  r.OutRemote[1].Number = "2";
  r.OutRemote[1].Address = Ip(10, 1, 2, 3);
  return r;
}

// A Zengin TLS record with remote entries, a revocation list and suites.
kiptel::ZtlsExtRecord TlsRecord() {
  kiptel::ZtlsExtRecord r;
  kiptel::InitExpParamTlsRecord(r);
  r.Remote[0] = {1, "0311112222", Ip(192, 168, 20, 1), "443", 1};
  r.Remote[1] = {2, "0633334444", Ip(172, 16, 0, 9), "8443", 0};
  r.Crl[0].Url = "http://crl.example.jp/ca.crl";
  r.Crl[0].Interval = 24;
  r.Crl[0].Target = 3;
  return r;
}

void SetupEditors(const fs::path& source) {
  const Bytes x25 = DefImage(source, "LvuX25.def", 1, kiptel::kDefX25ImageSize);
  Write("setup_x25_fuzz", "single", Join({0x00, 0x00, 0x00, 0x01}, x25));
  Write("setup_x25_fuzz", "four_extended", Join({0x03, 0x02, 0x01, 0x00}, x25));

  const Bytes mu = DefImage(source, "LvuMu.def", 4, kiptel::kDefImageSize);
  const Bytes mcu = DefImage(source, "McuMu.def", 4, kiptel::kDefImageSize);
  Write("setup_mu_fuzz", "mu_channel", Join(mu, std::string("9600")));
  Write("setup_mu_fuzz", "mcu_channel", Join(mcu, std::string("30")));

  Write("setup_line_fuzz", "lapb", Join({0x00, 0x03, 0x01}, DefImage(source, "LvuLapb.def", 1, kiptel::kDefImageSize)));
  Write("setup_line_fuzz", "sdlc", Join({0x02, 0x05, 0x02}, DefImage(source, "Sdlc.def", 1, kiptel::kDefImageSize)));
  Write("setup_line_fuzz", "bkai", Join({0x05, 0x01, 0x84}, DefImage(source, "B_ATM.def", 1, kiptel::kDefImageSize)));

  // (slot, protocol code, model and flags) + a BSC channel image over the record
  const Bytes bsc = DefImage(source, "LvuBsc.def", 3, kiptel::kDefImageSize);
  Write("sheets_fuzz", "bsc_slot", Join({0x03, 0x00, 0x40}, bsc));
  Write("sheets_fuzz", "tls_slot", Join({0x05, 0x0B, 0x41}, DefImage(source, "Ztls.def", 1, kiptel::kDefImageSize)));

  // (table) + CSV as the editors export it
  const kiptel::ZtcpExtRecord tcp = TcpRecord();
  int count = 0;
  Write("setup_zgtcp_fuzz", "auth.csv", Join({0x00}, kiptel::zgtcp::ExportAuthCsv(tcp, count)));
  Write("setup_zgtcp_fuzz", "remote.csv", Join({0x02}, kiptel::zgtcp::ExportRemoteCsv(tcp, count)));
  Write("setup_zgtcp_fuzz", "tls_remote.csv", Join({0x05}, kiptel::zgtcp::ExportTlsRemoteCsv(TlsRecord(), count)));
  const std::string tlsCsv = kiptel::zgtls::ExportTlsRemoteCsv(TlsRecord()).text;
  Write("setup_zgtls_csv_fuzz", "remote.csv", Bytes(tlsCsv.begin(), tlsCsv.end()));
}

void Package() {
  const kiptel::ZtlsExtRecord r = TlsRecord();
  std::string text;
  kiptel::WriteTlsParamText(text, r, false, true);
  kiptel::WriteCrlText(text, r, false);
  kiptel::WriteCipherSuitesText(text, r, false);
  Write("fuzz_zgpkg_tls", "package.txt", Bytes(text.begin(), text.end()));
  std::string crlf;
  kiptel::WriteTlsSetupText(crlf, r, true);
  Write("fuzz_zgpkg_tls", "setup.txt", Bytes(crlf.begin(), crlf.end()));
}

void Maintenance() {
  kiptel::DumpPage page;
  page.module = 0;
  page.segment = 0x3000;
  page.offset = 0x5000;
  page.length = 64;
  for (int i = 0; i < page.length; ++i) page.data[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 5);
  page.present = true;
  Write("maintwin_fuzz", "page.dmp", Join({0x00}, kiptel::DmpText(page)));

  // A record whose error log came from a device's error-log memory image.
  std::vector<std::uint8_t> image(kiptel::kErrorLogImageSize, 0);
  image[0] = 0x04;
  image[1] = 0x50;
  for (int i = 0; i < 3; ++i) {
    const std::uint8_t entry[18] = {0x10, static_cast<std::uint8_t>(0x20 + i), 0x05, 'A', 'B', 'C', 'D', 'E', 'F',
                                    0,    1,    0x01, 0xA2, 0x00, static_cast<std::uint8_t>(0x10 + i), 1, 0xAB, 0xCD};
    std::copy(std::begin(entry), std::end(entry), image.begin() + 4 + 36 * i);
  }
  kiptel::MaintSlotRecord rec;
  if (kiptel::ParseErrorLogImage(image, rec) != 0) std::exit(1);
  rec.SetErrCount(3);
  const auto all = rec.Bytes();
  const auto entries = all.begin() + kiptel::kMrOffErrorLog + 3 * kiptel::kErrorLogEntrySize;
  Write("maintwin_fuzz", "errlog_entries", Join({0x01}, Bytes(all.begin() + kiptel::kMrOffErrorLog, entries)));
  Write("maintwin_fuzz", "record_head", Join({0x03}, Bytes(all.begin(), entries)));
}

void Device() {
  // A network record with two destinations, and the destination records the
  // device library writes for it into a channel's setup area.
  Bytes rec(devlib::kCommonBlockSize, 0);
  const std::uint8_t own[4] = {192, 168, 7, 10};
  for (int k = 0; k < 4; ++k) devlib::cb_put(rec.data(), devlib::cb::IP + 4 * static_cast<std::size_t>(k), own[k]);
  devlib::cb_put(rec.data(), devlib::cb::LA, 1);
  const std::uint8_t dest[2][4] = {{10, 20, 30, 40}, {172, 16, 5, 6}};
  for (std::size_t d = 0; d < 2; ++d)
    for (std::size_t k = 0; k < 4; ++k) devlib::cb_put(rec.data(), devlib::cb_dest(d) + 4 * k, dest[d][k]);
  std::vector<std::uint8_t> nac(devlib::kTableSize + 3), act(devlib::kTableSize + 3);
  devlib::make_nac_act(0, 0, rec.data(), nac.data(), act.data());
  Bytes area(devlib::kSetupAreaSize, 0);
  devlib::record_to_dest_records(rec.data(), nac.data(), act.data(), area.data(), area.size());
  Write("fuzz_devcmds_reply", "dest_records", area);
  Write("fuzz_devcmds_reply", "net_record", rec);
}

void Program() {
  Write("app_cmdline_fuzz", "palwyn", Join({}, std::string("Y,/palwyn/s3.uct,/palwyn/s3.net,0,1,3,2")));
  Write("app_cmdline_fuzz", "palwyn_files", Join({}, std::string("Y,/palwyn/s0.uct,/palwyn/s0.net,0,1,0,0,/palwyn/s0.exp,/palwyn/s0.key")));
  // (indent, label end, value width, label length) + label + value, as a
  // printout's table row.
  const std::string label = kiptel::Utf8ToCp932Lossy("自局IPｱﾄﾞﾚｽ");
  const std::string value = "192.168.007.010";
  Write("printtable_fuzz", "row", Join({0x07, 0x1E, 0x32, static_cast<std::uint8_t>(label.size())}, label + value));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: fuzz_seeds <source folder> <corpus folder>\n";
    return 2;
  }
  const fs::path source = argv[1];
  gCorpus = argv[2];
  SetupEditors(source);
  Package();
  Maintenance();
  Device();
  Program();
  return 0;
}
