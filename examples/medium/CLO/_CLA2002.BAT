@ECHO OFF
REM ZEFI celni sazebnik 2026
START C:\ZEFI\Zefiwin.exe -fC:\ZEFI\zefi6.cfg -dCLO
