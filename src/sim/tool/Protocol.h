// How the simulated chassis and its programming tool meet: by the tool's names, and through files
// beside the image.
#pragma once

namespace Sim::Protocol {

// The tool's two names. By the one that it was started under it knows which of the two it is.
inline constexpr char const* programmerName = "bayward-fpga-tool";
inline constexpr char const* spiWriterName = "spiReprogram";

// A line for each run: the number of its arguments, then each of them in quotes.
inline constexpr char const* invocations = "invocations";
// The image that was programmed last.
inline constexpr char const* flash = "flash";

// The two steps. The SPI flash writer counts as the second.
inline constexpr char const* configure = "configure";
inline constexpr char const* program = "program";

// After a step's name, a FIFO. While it has a reader the tool writes its process id there and
// hangs.
inline constexpr char const* hangs = ".hangs";
// After a step's name, files that say by existing how the step ends.
inline constexpr char const* fails = ".fails";
inline constexpr char const* dies = ".dies";

}  // namespace Sim::Protocol
