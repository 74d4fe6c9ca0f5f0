1
Sub0 Dac0
