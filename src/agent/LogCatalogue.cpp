// Operators' tools match these texts to the letter, odd blanks included.
#include "agent/LogCatalogue.h"

namespace Bayward {
namespace {

using enum Vek::LogSeverity;

// Every message matters, so none is rate-limited.
Vek::LogHandle message(Vek::String8 const& id, Vek::LogSeverity severity,
                       Vek::String8 const& format, Vek::String8 const& explanation,
                       Vek::String8 const& action) {
  // These three constants apply to every message in both catalogues. They are named because the
  // return statement below would otherwise end in three bare numbers whose order is easy to mix
  // up.
  constexpr Vek::Seconds minInterval = 0.0;
  constexpr double backoff = 1.0;
  constexpr std::uint8_t rateLimitArgs = 0;
  // The handle is built by position. The identifier, format, explanation and action all have the
  // same type, so exchanging two of them would still compile and would show only in the logged or
  // documented text.
  return {id, severity, format, explanation, action, minInterval, backoff, rateLimitArgs};
}

// Serves as the explanation of both HARDWARE_CARD_FAIL_TO_POWER_ON and
// HARDWARE_CARD_FAIL_TO_POWER_ON_FINAL, so a change here alters both.
constexpr char const* powerOnProblem =
    "Software detected a problem while attempting to power on a card";

// The event must be a whole sentence with its full stop and no blank after it, because the shared
// text begins with the blank. "An ejector handle is closed on a fabric card." is thus followed by
// one blank and "The ejector handle is used". Two messages share this text; the one for a shutdown
// with an open handle has an explanation of its own.
Vek::String8 aboutTheEjector(Vek::String8 const& event) {
  return event +
         " The ejector handle is used to detect card removal and remove the fabric card from the "
         "system without dropping packets. If the ejector handle is not properly closed, software "
         "will be unable to detect that a card is about to be removed and will be unable to "
         "perform a graceful shutdown.";
}

}  // namespace

// Each identifier repeats its member's name, so a renamed member needs both changed. The
// placeholders fix what a caller must pass, in number, order and type: a failed upgrade takes the
// FPGA's name and then four integers, old version before new, while the debug message takes eight
// strings. HARDWARE_FPGA_ERROR takes a card and a reason, its system variant only the reason.
// Neighbouring literals are joined with nothing between them, so the blank at the end of a piece
// is part of the text. The action for a failed upgrade has two blanks before the support text, one
// from the literal and one from the format.
FpgaLogMessages::FpgaLogMessages()
    : HARDWARE_FPGA_UNPROGRAMMED(message(
          "HARDWARE_FPGA_UNPROGRAMMED", emergency, "The FPGA %s is unprogrammed.",
          "The given FPGA is unprogrammed and cannot be accessed, possibly due to an interrupted "
          "or failed attempt at upgrading the FPGA. Manual intervention may be able to fix the "
          "problem. System functionality will be severely limited until then.",
          "Please see Knowledge Base article #NN for instructions on how to manually program the "
          "FPGA.")),
      HARDWARE_FPGA_UPGRADEINTERRUPTED(
          message("HARDWARE_FPGA_UPGRADEINTERRUPTED", info,
                  "A previous attempt to upgrade the FPGA %s was interrupted.",
                  "The system detected that a previous attempt to upgrade the given FPGA was "
                  "interrupted before the upgrade completed. This could be because the switch lost "
                  "power while upgrading the FPGA.",
                  Vek::NoActionRequired)),
      HARDWARE_FPGA_UPGRADEMISSINGREVISION(
          message("HARDWARE_FPGA_UPGRADEMISSINGREVISION", error,
                  "A previous attempt to upgrade the FPGA %s could not proceed because the system "
                  "was given a missing or corrupt FPGA image file: %s",
                  "The system detected that the FPGA image file supplied to it was either missing "
                  "or corrupt. Hence it could not read the revision number for the supplied image.",
                  "Please ensure that a valid image file is supplied for the upgrade.")),
      HARDWARE_FPGA_UPGRADEFAILED(
          message("HARDWARE_FPGA_UPGRADEFAILED", emergency,
                  "Failed to perform an upgrade of the FPGA %s from version %d.%d to version %d.%d",
                  "The system could not perform an upgrade of an FPGA. This may be due to a "
                  "hardware or software failure. System functionality will be severely limited.",
                  Vek::format("%s %s",
                              "Downgrading back to an earlier version of Quorvan may restore "
                              "system functionality. ",
                              Vek::ContactSupport))),
      HARDWARE_FPGA_UPGRADED(message(
          "HARDWARE_FPGA_UPGRADED", info, "Successfully upgraded the FPGA %s to version %d.%d",
          "The above FPGA was successfully upgraded.", Vek::NoActionRequired)),
      HARDWARE_FPGA_ERROR(message(
          "HARDWARE_FPGA_ERROR", error,
          "Hardware error occurred on a FPGA on the card %s. Reason: %s. Power cycle the card at "
          "your earliest convenience to clear the error.",
          "Software detected a hardware error on the named card FPGA", Vek::CallSupportIfPersists)),
      HARDWARE_FPGA_ERROR_SYSTEM(message(
          "HARDWARE_FPGA_ERROR_SYSTEM", error,
          "Hardware error occurred on a FPGA on the system. Reason: %s. Power cycle the system at "
          "your earliest convenience to clear the error.",
          "Software detected a hardware error on the system FPGA", Vek::CallSupportIfPersists)),
      HARDWARE_FPGA_ERROR_DEBUG(
          message("HARDWARE_FPGA_ERROR_DEBUG", info,
                  "Software has read debugging information for the hardware error on FPGA %s on "
                  "card %s. Partition: %s, frame address: %s, word address: %s, bit address: %s, "
                  "FRAME_CRC_STAT0: %s, FRAME_CRC_STAT1: %s",
                  "Software has read debugging information for the hardware FPGA error",
                  Vek::CallSupportIfPersists)) {}

// Most card messages end with model, revision and serial number, in that order, after their own
// arguments. The two power-on failures take the same types in the same order, two strings, an
// integer and three strings, but the integer is minutes until the retry in one and the number of
// attempts in the other. Exchanging them would therefore go unnoticed: 5 would read as "in 5
// minutes" or as "5 times". The failure that will be retried is an error, the final one an
// emergency. The temperature alert ends in a blank, and the closed-ejector message has no full
// stop; both are part of the text that tools match.
LogCatalogue::LogCatalogue()
    : HARDWARE_CARD_LOST_COMMUNICATION(
          message("HARDWARE_CARD_LOST_COMMUNICATION", error,
                  "Communication with %s has been lost. PCIE_FATAL_ERROR signal is asserted. "
                  "model: %s rev: %s serial number: %s",
                  "Software detected a problem communicating to a PCIe switch in the system",
                  Vek::CallSupportIfPersists)),
      HARDWARE_CARD_LOST_POWER(
          message("HARDWARE_CARD_LOST_POWER", error,
                  "%s unexpectedly lost power. POWER_GOOD signal deasserted. model: %s rev: %s "
                  "serial number: %s",
                  "Software detected a problem with power on a card in the system",
                  Vek::CallSupportIfPersists)),
      HARDWARE_CARD_TEMP_ALERT_ERROR(
          message("HARDWARE_CARD_TEMP_ALERT_ERROR", error, "Temp Alert has been asserted on %s ",
                  "Software detected a problem with temperature on a card in the system",
                  Vek::CallSupportIfPersists)),
      HARDWARE_CARD_POWERED_ON(
          message("HARDWARE_CARD_POWERED_ON", info,
                  "Card %s has been powered on. model: %s rev: %s serial number: %s",
                  "Software has powered up the card", Vek::NoActionRequired)),
      HARDWARE_CARD_POWERED_OFF(
          message("HARDWARE_CARD_POWERED_OFF", info,
                  "Card %s has been powered off. model: %s rev: %s serial number: %s",
                  "Software has powered down the card", Vek::NoActionRequired)),
      HARDWARE_CARD_FAIL_TO_POWER_ON(message("HARDWARE_CARD_FAIL_TO_POWER_ON", error,
                                             "Card %s failed to power on in state %s, will retry "
                                             "in %d minutes. model: %s rev: %s serial number: %s",
                                             powerOnProblem, Vek::CallSupportIfPersists)),
      HARDWARE_CARD_FAIL_TO_POWER_ON_FINAL(
          message("HARDWARE_CARD_FAIL_TO_POWER_ON_FINAL", emergency,
                  "Card %s failed to power on in state %s %d times. No longer retrying. model: %s "
                  "rev: %s serial number: %s",
                  powerOnProblem, Vek::CallSupportIfPersists)),
      HARDWARE_CARD_EJECTOR_OPEN_AFTER_INSERTION(
          message("HARDWARE_CARD_EJECTOR_OPEN_AFTER_INSERTION", warning,
                  "%s's ejector handle was open after insertion. This will prevent a clean "
                  "shutdown of the card if it is removed, and packets may be dropped.",
                  aboutTheEjector("An open fabric card ejector handle was detected."),
                  "Make sure the ejector handle is properly closed.")),
      HARDWARE_CARD_EJECTOR_OPEN_SHUTDOWN(
          message("HARDWARE_CARD_EJECTOR_OPEN_SHUTDOWN", warning,
                  "Card %s's ejector handle is now open and the card is being shut down.",
                  "An ejector handle on a fabric card is open. The card will be shut down to "
                  "prevent packet loss upon fabric card removal.",
                  Vek::NoActionRequired)),
      HARDWARE_CARD_EJECTOR_CLOSED(message(
          "HARDWARE_CARD_EJECTOR_CLOSED", warning, "Card %s's ejector handle is now closed",
          aboutTheEjector("An ejector handle is closed on a fabric card."), Vek::NoActionRequired)),
      HARDWARE_CARD_POWER_CYCLE(
          message("HARDWARE_CARD_POWER_CYCLE", error, "Card %s was power cycled due to %s",
                  "A card power cycle is used to attempt recovery of an error.",
                  Vek::CallSupportIfPersists)),
      HARDWARE_CARD_RESET(
          message("HARDWARE_CARD_RESET", error,
                  "Card %s in state %s was reset due to multiple failed power on attempts.",
                  "A card was reset in an attempt to recover from an error. It may appear that the "
                  "card was removed from the system momentarily.",
                  Vek::CallSupportIfPersists)) {}

}  // namespace Bayward
