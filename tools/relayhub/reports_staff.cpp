// Reports on personnel, their registrations, messages to stations, print servers and the network's code page.
#include "tools/relayhub/networktext.h"
#include "tools/relayhub/reportbuilders.h"

namespace relayhub {
namespace {

// Both limits are handed to args.Text, ahead of the conversion from network text, so they apply to
// the text as the caller sent it.
constexpr size_t kMaxReceiverLength = 64;
constexpr size_t kMaxMessageLength = 1000;

}  // namespace

ReportResult BuildPersonnel(SqliteDatabase& sql, const ReportArguments& args) {
  args.Expect({});
  ReportText report(args.Title(), {"Id", "Code", "Name", "Role"});
  SqliteStatement st = sql.Prepare("SELECT id, code, name, role FROM personnel ORDER BY code");
  AddRows(report, st, {Field::Integer, Field::Integer, Field::Text, Field::Text});
  return Finish(report);
}

// One row per registration, not per person: somebody who left and came back on the same cash date
// is listed twice. An empty unregistered_at is what makes a person count as on duty.
ReportResult BuildRegistrations(SqliteDatabase& sql, const ReportArguments& args) {
  int64_t date = CashDateArgument(sql, args);
  ReportText report(args.Title(),
                    {"Person", "Code", "Name", "Role", "Station", "Registered", "Unregistered", "State"});
  // The id settles the order of registrations made at the same moment, so repeated reports list
  // them alike.
  SqliteStatement st = sql.Prepare(
      "SELECT p.id, p.code, p.name, p.role, s.name, r.registered_at, r.unregistered_at, "
      "  CASE WHEN r.unregistered_at IS NULL THEN 'on duty' ELSE 'left' END "
      "FROM registrations r JOIN personnel p ON p.id = r.person_id JOIN stations s ON s.id = r.station_id "
      "WHERE r.cash_date_id = ? ORDER BY r.registered_at, r.id");
  st.Bind(1, date);
  AddRows(report, st,
          {Field::Integer, Field::Integer, Field::Text, Field::Text, Field::Text, Field::Text, Field::Text,
           Field::Text});
  return Finish(report);
}

// Stores the message for its receiver and acknowledges it with the stored row.
ReportResult BuildSendMessage(SqliteDatabase& sql, const ReportArguments& args) {
  args.Expect({"receiver", "message"});
  // The texts arrive in the network's code page and are stored converted. Binding them as
  // parameters in the insert below keeps quotes in a message from ending the SQL string.
  std::string receiver = FromNetworkText(args.Text(0, "receiver", kMaxReceiverLength));
  std::string body = FromNetworkText(args.Text(1, "message", kMaxMessageLength));
  sql.Prepare(
         "INSERT INTO messages(receiver, body, sent_at) "
         "VALUES (?, ?, strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'))")
      .BindAll(receiver, body)
      .Run();
  // Has to be read before anything else is inserted on this connection, because SQLite remembers
  // just the latest row id.
  int64_t id = sql.LastInsertId();
  ReportText report(args.Title(), {"Id", "Receiver", "Sent", "Length", "State"});
  // Reading the row back shows the time the database wrote, in the local time of the machine.
  // SQLite's length counts characters of a text, not its bytes.
  SqliteStatement st =
      sql.Prepare("SELECT id, receiver, sent_at, length(body), 'stored' FROM messages WHERE id = ?");
  st.Bind(1, id);
  AddRows(report, st, {Field::Integer, Field::Text, Field::Text, Field::Integer, Field::Text});
  return Finish(report);
}

// The stations are counted in a subquery, so a print server with no stations keeps its row and
// shows 0.
ReportResult BuildPrintServers(SqliteDatabase& sql, const ReportArguments& args) {
  args.Expect({});
  ReportText report(args.Title(), {"Id", "Name", "Host", "Port", "State", "Queued", "LastSeen", "Stations"});
  SqliteStatement st = sql.Prepare(
      "SELECT ps.id, ps.name, ps.host, ps.port, ps.state, ps.queued_jobs, ps.last_seen_at, "
      "  (SELECT count(*) FROM stations s WHERE s.print_server_id = ps.id) "
      "FROM print_servers ps ORDER BY ps.id");
  AddRows(report, st,
          {Field::Integer, Field::Text, Field::Text, Field::Integer, Field::Text, Field::Integer, Field::Text,
           Field::Integer});
  return Finish(report);
}

// Needs no data from the database: the single row is the code page constant, yet stray arguments
// are still refused.
ReportResult BuildCharset(SqliteDatabase&, const ReportArguments& args) {
  args.Expect({});
  ReportText report(args.Title(), {"Charset"});
  report.AddRow({std::to_string(kNetworkCodePage)});
  return Finish(report);
}

}  // namespace relayhub
