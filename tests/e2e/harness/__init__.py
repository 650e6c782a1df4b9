"""End-to-end harness: orb.exe under Wine on a virtual display, COM1 joined
to the regulator simulator over a socat pty pair, driven by orbdrive.exe."""
